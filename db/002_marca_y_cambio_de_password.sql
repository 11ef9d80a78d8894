-- The logged-in mark names the till that holds it, so that a till that ended
-- without leaving can be told from one still at work: the machine, the process
-- and when that process started (its number alone may be given to a new one),
-- and its last sign of life, by the server's clock in UTC. Marks set before
-- these columns existed keep them NULL.
-- cambiarPassword = 1: the user chooses a new password at the next login.
ALTER TABLE huser
  ADD COLUMN marcaEquipo VARCHAR(255) NULL,
  ADD COLUMN marcaProceso INT NULL,
  ADD COLUMN marcaArranque VARCHAR(80) NULL,
  ADD COLUMN marcaLatido DATETIME NULL,
  ADD COLUMN cambiarPassword TINYINT NOT NULL DEFAULT 0;
