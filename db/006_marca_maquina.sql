-- The machine that holds a mark, by its own id (/etc/machine-id): cloned
-- machines share a host name, and a process number means something only on
-- the machine that gave it. Marks set before this column existed keep it NULL.
ALTER TABLE huser ADD COLUMN marcaMaquina VARCHAR(64) NULL;
