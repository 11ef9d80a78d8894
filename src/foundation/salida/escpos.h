#pragma once
// Thermal receipt printers that speak ESC/POS: a printout as the printer's own
// bytes (code page, bold, larger lines, feed and cut, the cash drawer's pulse),
// and the ways the bytes reach the printer (a raw CUPS queue, a device file,
// a network printer on port 9100).
#include <QByteArray>
#include <QString>

class DocumentoImpresion;

namespace EscPos {
enum class Fuente { A, B };

// Characters per line of each font on a roll of that width (80 mm: 48 / 64; 58 mm: 32 / 42).
int columnas(int papelMm, Fuente f);

// The text in code page 858, one byte per character; a character the page
// lacks, and any control character, is "?".
QByteArray codifica(const QString &texto);

// The printout line for line as its text rendering shows it: Font A when its
// widest line fits the roll, else Font B, a line wider still going on in the
// next one; bold where the printout asks, a line in a larger font double high
// (and double wide where it still fits); then feed and partial cut. With
// `cajon`, the drawer's pulse goes first.
QByteArray documento(const DocumentoImpresion &d, int papelMm, bool cajon);
// The same in the font and width given.
QByteArray documentoEn(const DocumentoImpresion &d, Fuente f, int columnas, bool cajon);
// The drawer's pulse alone (ESC p), after the printer's initialisation.
QByteArray soloCajon();

// Empty when `destino` is one envia takes, else what is wrong with it.
QString revisaDestino(const QString &destino);

// The slip that shows a printer is set up right: the accented letters and signs
// of the code page, a ruler of the roll's columns in Font A, then feed and cut.
DocumentoImpresion hojaDePrueba(int papelMm);

// What became of a printout sent: with `cajon` asked, a printer that answered
// its status but cannot print (offline, out of paper, cover open) still opens
// the drawer through the real-time pulse, and `cajonAbierto` says it went.
struct Envio {
    bool cajon = false;
    bool cajonAbierto = false;
    QString error;
};

// Sends the bytes to `destino`: "cups:QUEUE" (raw), a device file ("/dev/usb/lp0")
// or "host:port". A device or network printer is asked its status first (DLE
// EOT): no answer, paper out, cover open or offline is a failure. Never takes
// much longer than `limiteMs`. False, with the reason, when the printer did not
// take them.
bool envia(const QByteArray &bytes, const QString &destino, Envio &envio, int limiteMs = 5000);
}
