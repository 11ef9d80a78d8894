-- When each article last changed (name, price, stock, anything), in the
-- server's time: a till that keeps the catalogue in memory reads again only
-- the articles changed since its last look.
ALTER TABLE articulos
  ADD COLUMN modificado DATETIME(6) NOT NULL DEFAULT CURRENT_TIMESTAMP(6) ON UPDATE CURRENT_TIMESTAMP(6),
  ADD KEY ix_modificado (modificado);
