#pragma once
// Installation settings: one INI file read with QSettings.
// Path: $XDG_CONFIG_HOME/quelvo/quelvo.ini (default ~/.config/quelvo/quelvo.ini).
#include <QString>
#include <QStringList>

struct Config {
    // Database connection
    QString host = QStringLiteral("127.0.0.1");
    int puerto = 3306;
    QString usuario = QStringLiteral("root");
    QString password = QStringLiteral("kumo");
    QString baseDatos = QStringLiteral("ventatepozcalo");
    QString socket; // empty: TCP (or the client library's default socket for "localhost")
    // The shop's CA: a server is then reached over TLS and its certificate must be
    // signed by it. A server off this machine is always reached over TLS.
    QString certificadoCa;
    // The nodes of a cluster, "host[:port],host[:port],...": the program uses the
    // first that answers and the next one when its node goes away.
    QString nodos;
    // What a connection is opened with: the nodes when listed, else the host.
    QString servidores() const { return nodos.trimmed().isEmpty() ? host : nodos; }

    // Texts of the installation
    QString correoSoporte = QStringLiteral("soporte@quelvo.mx");
    QString textoSoporte = QStringLiteral("Soporte: soporte@quelvo.mx");
    QString leyendaTienda = QStringLiteral("Abarrotes Tepozcalo");
    QString nombreTienda = QStringLiteral("Tepozcalo!");
    QString lema1 = QStringLiteral("  Tu tienda de conveniencia");
    QString lema2 = QStringLiteral("       que te conviene");

    // Receipt footer
    QString propietario = QStringLiteral("Propietario de la tienda");
    QString rfc = QStringLiteral("XAXX010101000");
    QString poblacion = QStringLiteral("Tepoztlán");
    QString estadoPaisCp = QStringLiteral("Morelos, México, C.P. 62520");
    QString telefono = QStringLiteral("Tel. 739 000 0000");
    QString redSocial = QStringLiteral("@tepozcalo");

    // Printouts go to this folder instead of a printer when set.
    QString carpetaImpresion;
    // Where a printout lands when no printer can take it.
    QString carpetaRespaldo;
    // Where spreadsheets are written.
    QString carpetaDocumentos;

    // Thermal printers that speak ESC/POS: the printout goes to `destinoEscpos`
    // ("cups:QUEUE", "/dev/usb/lp0" or "host:9100") as the printer's own bytes.
    bool escpos = false;
    int papelMm = 80;               // roll width: 80 or 58
    QString destinoEscpos;
    bool cajon = false;             // a cash sale opens the drawer

    // Database backups: the folder of the dumps, how many to keep, and whether
    // closing a shift starts one (on by default when the server is our own).
    QString carpetaRespaldos;
    int respaldosConservados = 14;
    bool respaldoAlCerrarTurno = false;

    static QString rutaArchivo();
    // The program's data folder ($XDG_DATA_HOME/quelvo), as ./run uses it.
    static QString datosQuelvo();
    static Config carga();          // from rutaArchivo(); defaults for missing keys
    void guarda() const;            // writes every key (used by first start and tests)
    // Writes the thermal printer's keys alone (escpos/...), the rest as it is;
    // false when the file could not be written.
    bool guardaImpresoraTermica() const;
};

// The settings in force for this run.
Config &config();

// Whatever the mode it was started with, what the program writes is its
// user's alone (files 0600, folders 0700): sets the process's file mode mask
// and makes the settings file and the printout, document and backup folders
// of these settings private again. Called at every start.
void archivosPrivados(const Config &c);
