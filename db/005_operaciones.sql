-- One row for every save and every payment, under a key the till made for it
-- before its first try. A try run again after an end nobody saw (a cut
-- connection, a commit slower than the till waits) meets its own key and is
-- known as stored; it is never stored twice.
CREATE TABLE operaciones (
  clave CHAR(32) NOT NULL,
  tipo VARCHAR(10) NOT NULL,
  id_ticket INT NOT NULL,
  id_turno INT NOT NULL,
  fecha DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
  PRIMARY KEY (clave),
  KEY ix_ticket (id_ticket)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
