#pragma once
// Creating and upgrading the database: the numbered files of db/ applied in
// order, each once, and the first data of a new shop.
#include <QString>
#include <QStringList>

class Conexion;

namespace Instalacion {
// Names of the schema files carried by the program, in order.
QStringList archivosEsquema();
// Applies the files not yet recorded in schema_migraciones; returns those applied.
QStringList aplicaEsquema(Conexion &c);
// Splits a file of statements ended by ";" (no procedures, no ";" inside literals at line ends).
QStringList sentencias(const QString &texto);
// Branch, printer row, users (hashed passwords), sections and the demo catalogue.
void cargaPrimerosDatos(Conexion &c, const QString &passwordAdmin, const QString &passwordCaja);
}
