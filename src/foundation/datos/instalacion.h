#pragma once
// Creating and upgrading the database: the numbered files of db/ applied in
// order, each once, and the first data of a new shop.
#include <QString>
#include <QStringList>

class Conexion;

namespace Instalacion {
// Names of the schema files carried by the program, in order.
QStringList archivosEsquema();
// Applies the files not yet recorded in schema_migraciones; returns those
// applied. Then, once (recorded under PasoPasswordsIniciales), makes every user
// whose password is still its own user name (the first data of shops set up
// before the flag existed) choose a new one at the next login.
QStringList aplicaEsquema(Conexion &c);
extern const QString PasoPasswordsIniciales;
// Splits a file of statements ended by ";" (no procedures, no ";" inside literals at line ends).
QStringList sentencias(const QString &texto);
// Loading the first data is recorded in schema_migraciones under this name,
// beside the schema files, so a first start that failed half-way can be finished.
extern const QString PasoPrimerosDatos;
// Branch, printer row, users (hashed passwords, to be changed at their first
// login), sections and the demo catalogue, and the step recorded: all of it or nothing.
void cargaPrimerosDatos(Conexion &c, const QString &passwordAdmin, const QString &passwordCaja);
// Finishes a first start: loads the first data when its step is missing. A
// database that already has users (made before the step was recorded) only
// gets the step. True when the data was loaded now.
bool completaPrimerosDatos(Conexion &c, const QString &passwordAdmin, const QString &passwordCaja);
}
