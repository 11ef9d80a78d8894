-- Tickets saved and not paid are looked up at every login, in the pending list
-- and at every closing of a shift. Nearly every ticket is paid: the index finds
-- the few unpaid ones without reading the whole table.
ALTER TABLE ticket ADD KEY ix_pagada (pagada);
