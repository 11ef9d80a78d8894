-- Quelvo: the database of the shop.
-- Amounts, prices, quantities and stocks keep four decimals.
-- Tables read with "select *" keep exactly their listed columns, in order.

CREATE TABLE sucursales (
  id_sucursal INT NOT NULL,
  sucursal VARCHAR(100) NULL,
  domicilio VARCHAR(255) NULL,
  ip_sucursal VARCHAR(50) NULL,
  PRIMARY KEY (id_sucursal)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE impresoraticket (
  id_impresora INT NOT NULL AUTO_INCREMENT,
  impresora VARCHAR(20) NULL,
  impresoraticket VARCHAR(255) NULL,
  PRIMARY KEY (id_impresora),
  KEY ix_impresora (impresora)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE huser (
  numero INT NOT NULL AUTO_INCREMENT,
  username VARCHAR(50) NOT NULL,
  userpassword VARCHAR(255) NULL,
  nombre VARCHAR(100) NULL,
  nivel VARCHAR(10) NULL,
  totalaccesos INT NULL DEFAULT 0,
  enSistema TINYINT NULL DEFAULT 0,
  borrado TINYINT NOT NULL DEFAULT 0,
  PRIMARY KEY (numero),
  KEY ix_username (username)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE bitacora (
  id_bitacora INT NOT NULL AUTO_INCREMENT,
  UserId VARCHAR(50) NULL,
  movimiento VARCHAR(255) NULL,
  fecha DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
  PRIMARY KEY (id_bitacora),
  KEY ix_fecha (fecha)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE turnos (
  id_turno INT NOT NULL AUTO_INCREMENT,
  abierto TINYINT NOT NULL DEFAULT 0,
  fechainicio DATETIME NULL,
  fechacierre DATETIME NULL,
  responsable VARCHAR(50) NULL,
  PRIMARY KEY (id_turno),
  KEY ix_abierto (abierto)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE ticket (
  id_ticket INT NOT NULL AUTO_INCREMENT,
  fecha DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
  fechaAfecta DATE NULL,
  id_turno INT NULL,
  id_usuario VARCHAR(50) NULL,
  pagada TINYINT NOT NULL DEFAULT 0,
  turno INT NULL,
  PRIMARY KEY (id_ticket),
  KEY ix_turno (id_turno),
  KEY ix_fecha (fecha)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE ticket_detalle (
  id_detalle INT NOT NULL AUTO_INCREMENT,
  id_ticket INT NOT NULL,
  cuenta VARCHAR(20) NULL,
  concepto VARCHAR(255) NULL,
  cargo DECIMAL(18,4) NOT NULL DEFAULT 0,
  abono DECIMAL(18,4) NOT NULL DEFAULT 0,
  fecha DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
  PRIMARY KEY (id_detalle),
  KEY ix_ticket (id_ticket),
  KEY ix_fecha (fecha)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE venta (
  id_venta INT NOT NULL AUTO_INCREMENT,
  id_articulo INT NULL,
  precio DECIMAL(18,4) NOT NULL DEFAULT 0,
  cantidad DECIMAL(18,4) NOT NULL DEFAULT 0,
  id_ticket INT NULL,
  status TINYINT NOT NULL DEFAULT 1,
  usuario VARCHAR(50) NULL,
  fecha DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
  PRIMARY KEY (id_venta),
  KEY ix_ticket (id_ticket, fecha),
  KEY ix_articulo (id_articulo)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE seccionarticulos (
  id_seccionarticulos INT NOT NULL AUTO_INCREMENT,
  seccionarticulos VARCHAR(100) NULL,
  PRIMARY KEY (id_seccionarticulos)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE articulos (
  id_articulo INT NOT NULL AUTO_INCREMENT,
  codigo VARCHAR(50) NULL,
  articulo VARCHAR(150) NULL,
  preciopublico DECIMAL(18,4) NOT NULL DEFAULT 0,
  seccion INT NULL,
  existencia DECIMAL(18,4) NOT NULL DEFAULT 0,
  almacengeneral DECIMAL(18,4) NOT NULL DEFAULT 0,
  PRIMARY KEY (id_articulo),
  KEY ix_codigo (codigo),
  KEY ix_busqueda (articulo, preciopublico, existencia, codigo, seccion),
  KEY ix_seccion (seccion)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE almacenes (
  id_almacen INT NOT NULL AUTO_INCREMENT,
  almacen VARCHAR(100) NULL,
  eliminado TINYINT NOT NULL DEFAULT 1,
  PRIMARY KEY (id_almacen)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE entradas (
  id_entrada INT NOT NULL AUTO_INCREMENT,
  id_articulo INT NULL,
  costo DECIMAL(18,4) NOT NULL DEFAULT 0,
  cantidad DECIMAL(18,4) NOT NULL DEFAULT 0,
  usuario VARCHAR(50) NULL,
  fecha DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
  PRIMARY KEY (id_entrada),
  KEY ix_articulo (id_articulo)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE requisicion_detalle (
  id_requisicion INT NOT NULL AUTO_INCREMENT,
  id_articulo INT NULL,
  cantidad DECIMAL(18,4) NOT NULL DEFAULT 0,
  id_almacen INT NULL,
  PRIMARY KEY (id_requisicion),
  KEY ix_articulo (id_articulo)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE ecomando (
  id_ecomando INT NOT NULL AUTO_INCREMENT,
  id_articulo INT NULL,
  comando VARCHAR(10) NULL,
  fecha DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
  PRIMARY KEY (id_ecomando)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
