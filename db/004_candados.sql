-- What two tills must not do at once (open the shift, add a user) is kept apart
-- by writing the same row of this table in the same transaction: a server makes
-- the second wait, a cluster refuses one of them at its commit. A named lock
-- would hold on one node of a cluster only.
CREATE TABLE candados (
  nombre VARCHAR(40) NOT NULL,
  veces BIGINT NOT NULL DEFAULT 0,
  PRIMARY KEY (nombre)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
