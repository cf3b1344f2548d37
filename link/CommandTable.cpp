// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandTable.h"

#include "Errors.h"
#include "OrbexParameters.h"

#include <array>
#include <string_view>

using namespace Qt::StringLiterals;

namespace CommandTable {
namespace {

// One parameter's row as the macro below fills it: the key that starts a device reply, the command
// code sent to the device, the driver property and change event names as text, and whether the
// value is a boolean and may be written.
struct Row {
    const char* replyKey;
    const char* commandCode;
    const char* property;
    bool boolean;
    bool writable;
    const char* event;
};

// The index and default columns of each ORBEX_PARAMETERS entry are dropped here. The property and
// event names are turned into text, and `boolean` is true only when the kind column spells exactly
// Boolean.
#define ORBEX_ROW(index, key, code, property, kind, writable, def, event)                          \
    Row{key, code, #property, std::string_view(#kind) == "Boolean", writable, #event},
// The rows stay in the order ORBEX_PARAMETERS lists them, so a row's position is its parameter
// index, and every lookup below relies on that.
constexpr std::array<Row, ParameterCount> Rows{{ORBEX_PARAMETERS(ORBEX_ROW)}};
#undef ORBEX_ROW

// Every lookup by index passes through this check. For example, index 58 returns the last row,
// while 59 or -1 throws ERangeError carrying the index before any row is read.
const Row& row(int index) {
    if (index < 0 || index >= ParameterCount)
        throw ERangeError(u"Parameter index out of range: %1"_s.arg(index));
    return Rows[static_cast<std::size_t>(index)];
}

} // namespace

// Only the check in row() matters here. The row it returns is discarded.
void checkIndex(int index) {
    row(index);
}

// The table's own texts, not copied: the reception and the emulator look
// keys and codes up for every byte.
QByteArray replyKey(int index) {
    // The table's texts are string literals with static storage duration, so the bytes under the
    // unowned array stay valid for the whole run. qstrlen sets the size without the terminating
    // zero.
    return QByteArray::fromRawData(row(index).replyKey, qstrlen(row(index).replyKey));
}
QByteArray commandCode(int index) {
    // Works the same way as replyKey, with the same lifetime of the underlying literal.
    return QByteArray::fromRawData(row(index).commandCode, qstrlen(row(index).commandCode));
}
bool isWritable(int index) {
    return row(index).writable;
}
bool isBoolean(int index) {
    return row(index).boolean;
}
QString propertyName(int index) {
    // The property name is the table's identifier made into text, so it holds ASCII only and
    // Latin-1 reads it unchanged.
    return QString::fromLatin1(row(index).property);
}
QString eventName(int index) {
    return QString::fromLatin1(row(index).event);
}

// Scans in table order and returns the first row whose key is a prefix of the line. Nothing after
// the key is checked, so a key that is a prefix of a later row's key would win over it. A line
// starting with no key, or an empty line, gives -1.
int findReplyKey(const QByteArray& line) {
    for (int i = 0; i < ParameterCount; ++i)
        if (line.startsWith(Rows[static_cast<std::size_t>(i)].replyKey))
            return i;
    return -1;
}

// A name is matched against both the property name and the reply key, case included, and the first
// matching row in table order wins.
int findParameter(const QString& name) {
    for (int i = 0; i < ParameterCount; ++i) {
        const Row& r = Rows[static_cast<std::size_t>(i)];
        if (name == QLatin1String(r.property) || name == QLatin1String(r.replyKey))
            return i;
    }
    return -1;
}

// Built once, on the first call, as a function-local static and then returned by reference. The
// lines are literal text, not derived from Rows, so editing the table leaves them unchanged.
const QStringList& descriptionLines() {
    static const QStringList lines{
        u"#          #       demande de ré envoi de toutes les variables (pour rafraîchissement des valeurs de toutes les variables)"_s,
        u"@          ADBG       pointeur de debogage"_s,
        u">          DDBG       donnée pointée par ADDRDBG"_s,
        u"?          DEV       type dappareil"_s,
        u"U          UNIT       freq. de mesure des synchros dentrées (en kHz) (ex : 44928)"_s,
        u"xi          I_       machine ID"_s,
        u"xk          K_       checksum micro KEYB"_s,
        u"xs          S_       checksum prom Scaler 1"_s,
        u"xv          V_       checksum prom Scaler 2"_s,
        u"xf          F_       checksum prom Formater"_s,
        u"yo          OPT       masque des options QM40/20 validées"_s,
        u"Y          FRES       retour aux réglages dusine (sauf cadrages)"_s,
        u"yl          LOCK       verrouillage face avant"_s,
        u"il          ILD       durée ligne,   mesuré en 1/UNIT"_s,
        u"is          ILSD       durée synchro ligne, mesuré en 1/UNIT"_s,
        u"id          IFD       durée trame,  mesuré en lignes"_s,
        u"it          IFSD       durée synchro trame, mesuré en lignes"_s,
        u"ik          IST       type de synchro dentrée"_s,
        u"ip          IPS       présence synchro "_s,
        u"ih          IHP       synchro ligne positive"_s,
        u"iv          IVP       synchro trame positive"_s,
        u"ii          IIN       signal entrelacé"_s,
        u"io          IOO       entrée \"Out Of Range\""_s,
        u"if          IFA       code famille du signal d’entrée"_s,
        u"h          HP       position horizontale"_s,
        u"v          VP       position verticale"_s,
        u"w          HW       taille horizontale "_s,
        u"s          VS       taille verticale"_s,
        u"H          ZHP       position horizontale du zoom"_s,
        u"V          ZVP       position verticale du zoom"_s,
        u"W          ZHW       taille horizontale du zoom "_s,
        u"S          ZVS       taille verticale du zoom"_s,
        u"k          BLK       niveau de noir"_s,
        u"r          RLV       niveau de Rouge"_s,
        u"g          GLV       niveau de Vert"_s,
        u"b          BLV       niveau de Bleu"_s,
        u"f          FLK       niveau danti-flicker"_s,
        u"a          ASP       mode daffichage des images 4/3"_s,
        u"z          FRZ       gel dimage"_s,
        u"F          OFMT       standard de sortie"_s,
        u"P          OPAT       ro de mire de sortie"_s,
        u"M          STO       mémorisation des cadrages"_s,
        u"R          REC       rappel des cadrages"_s,
        u"yp          PRES       réglages image standard"_s,
        u"yc          EPOS       effacement des cadrages mémorisés"_s,
        u"E          SOGI       entrée possible en SOG"_s,
        u"l          LOAD       synchro H d’entrée chargée 75 Ohms"_s,
        u"L          HSMT       Active le filtrage en horizontal"_s,
        u"p          IE2P       Signal de fin du rechargement des réglages usines depuis l’EEPROM"_s,
        u"GR          REFR       type de genlock voulu"_s,
        u"GA          REFA       état du genlock"_s,
        u"GF          REFF       code famille du signal de genlock"_s,
        u"GT          REFT       fréquence trame du signal de genlock "_s,
        u"GS          REFS       phase sous-porteuse"_s,
        u"GP          REFH       phase ligne (+-1,6ys) "_s,
        u"e          OSIG       type de signal de sortie"_s,
        u"GL          GLD       Chargement de l’entrée Genlock"_s,
        u"D          RGBI       type d’entrée"_s,
        u"xu           VERU       Version du l’upgrade"_s};
    return lines;
}

} // namespace CommandTable
