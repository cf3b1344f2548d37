// SPDX-License-Identifier: GPL-3.0-or-later
// The console's components, placed in the fixed layout (left, top, width, height in
// pixels of the client area).
#include "Debug.h"

#include "Contrast.h"
#include "FittedText.h"
#include "LogView.h"
#include "ScrollBar.h"
#include "TextFit.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

namespace {

template <class W> W* place(W* widget, const char* name, int left, int top, int width, int height) {
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(left, top, width, height);
    return widget;
}

QFont smallSerif() {
    QFont font(QStringLiteral("Serif"));
    font.setStyleHint(QFont::Serif);
    font.setPixelSize(9);
    return font;
}

// The console's fixed colours, for `role` in `group`, made readable against
// the widget's own background: on a dark desktop palette, or on the light
// one's grey, they alone would be too faint.
void setReadable(QWidget* widget, QPalette::ColorGroup group, QPalette::ColorRole role,
                 const QColor& wanted) {
    QPalette p = widget->palette();
    const QColor background =
        p.color(group == QPalette::All ? QPalette::Active : group, widget->backgroundRole());
    p.setColor(group, role, Contrast::readable(wanted, background, Contrast::ForText));
    widget->setPalette(p);
}

QFont fixedPitch() {
    return QFontDatabase::systemFont(QFontDatabase::FixedFont);
}

// The button's caption written downwards, one letter per line.
QString vertical(const QString& text) {
    QStringList letters;
    for (const QChar c : text)
        letters << QString(c);
    return letters.join(u'\n');
}

} // namespace

void TForm_debug::CreateComponents() {
    // The default texts fit the controls at an 11-pixel type.
    QFont type = font();
    type.setPixelSize(11);
    setFont(type);

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    setCentralWidget(client);

    Transfert1 = menuBar()->addMenu(tr("Transfert"));
    Transfert1->setObjectName(QStringLiteral("Transfert1"));
    Envoiedefichiertxttoutcollertxt1 = Transfert1->addAction(tr("Envoyer un fichier texte..."));
    Envoiedefichiertxttoutcollertxt1->setObjectName(
        QStringLiteral("Envoiedefichiertxttoutcollertxt1"));
    Stop1 = Transfert1->addAction(tr("Stop"));
    Stop1->setObjectName(QStringLiteral("Stop1"));
    menuBar()->setObjectName(QStringLiteral("MainMenu1"));
    OpenDialog1 = new QFileDialog(this);
    OpenDialog1->setObjectName(QStringLiteral("OpenDialog1"));

    // A bar of ours: it takes the focus and shows it, so the arrows set the delay.
    ScrollBar_duration =
        place(new TScrollBar(Qt::Horizontal, client), "ScrollBar_duration", 0, 3, 81, 17);
    ScrollBar_duration->setRange(0, 1024);
    Label_scroll_timer = place(new FittedLabel(client), "Label_scroll_timer", 84, 8, 55, 11);
    Label_scroll_timer->setFont(smallSerif());
    Label_scroll_timer->setText(tr("delai transfert"));
    ScrollBar_duration->setAccessibleName(Label_scroll_timer->text());

    _ = place(new QComboBox(client), "_", 144, 0, 433, 21);
    _->setEditable(true);
    _->setInsertPolicy(QComboBox::NoInsert); // Enter sends the typed line, it adds no item
    _->setCompleter(nullptr);                // the field shows what was typed, not a completed line
    _->setMaxVisibleItems(32);
    // A combo box is read by its text: the name goes on its field.
    _->lineEdit()->setAccessibleName(tr("Send RS232"));
    _->view()->setAccessibleName(tr("Commands")); // its dropped list

    SpeedButton_Disable_all =
        place(new QToolButton(client), "SpeedButton_Disable_all", 0, 24, 81, 18);
    SpeedButton_Disable_all->setText(tr("Disable all"));
    SpeedButton_Disable_all->setCheckable(true);
    // Its captions are known: one type that holds the widest of them.
    QStringList captions{SpeedButton_Disable_all->text()};
    for (int count = 0; count <= FilterSize; ++count)
        captions << disableAllCaption(count);
    SpeedButton_Disable_all->setFont(TextFit::fontFor(SpeedButton_Disable_all->font(), captions,
                                                      TextFit::textWidth(SpeedButton_Disable_all)));

    // What Enter will send: its end, where the typing goes on, stays in view.
    Label1 = place(new FittedLabel(client, Qt::ElideLeft), "Label1", 152, 24, 63, 16);
    QFont bold = Label1->font();
    bold.setBold(true);
    bold.setUnderline(true);
    Label1->setFont(bold);
    setReadable(Label1, QPalette::All, QPalette::WindowText, QColor(0, 128, 0));
    Label1->setText(tr("-> RS232"));
    StaticText1 = place(new FittedLabel(client), "StaticText1", 336, 24, 89, 17);
    StaticText1->setText(tr("Reception RS232"));

    CheckListBox_bloque_reception_rs =
        place(new QListWidget(client), "CheckListBox_bloque_reception_rs", 0, 40, 81, 137);
    QFont terminal = fixedPitch();
    terminal.setPixelSize(10);
    CheckListBox_bloque_reception_rs->setFont(terminal);
    CheckListBox_bloque_reception_rs->setUniformItemSizes(true);
    CheckListBox_bloque_reception_rs->setAccessibleName(tr("Reception filter"));

    for (int n = 1; n <= QuickButtonCount; ++n) {
        auto* button = new FittedButton(QStringLiteral("..@..> Click"), client);
        button->setObjectName(QStringLiteral("BitBtn_ADBG_%1").arg(n));
        button->setGeometry(82, 40 + 24 * (n - 1), 65, 25);
        BitBtn_ADBG[static_cast<std::size_t>(n - 1)] = button;
    }

    Memo_env = place(new QPlainTextEdit(client), "Memo_env", 147, 40, 86, 138);
    Memo_env->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo_env->setAccessibleName(tr("Sent RS232"));
    Memo_recu = place(new LogView(client), "Memo_recu", 232, 40, 345, 138);
    Memo_recu->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo_recu->setFont(fixedPitch());
    Memo_recu->viewport()->setCursor(Qt::DragMoveCursor);
    Memo_recu->setAccessibleName(StaticText1->text()); // its caption above

    BitBtn_clear = place(new QPushButton(tr("&Clear"), client), "BitBtn_clear", 148, 184, 429, 25);
    BitBtn_clear->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));

    BitBtn_Operation_logique = place(new QPushButton(vertical(tr("Changer valeurs")), client),
                                     "BitBtn_Operation_logique", 579, 0, 17, 209);
    // Read as the words it shows, not letter by letter.
    BitBtn_Operation_logique->setAccessibleName(tr("Changer valeurs"));
    BitBtn_Operation_logique->setFont(smallSerif());

    Panel1 = place(new QFrame(client), "Panel1", 184, 48, 358, 124);
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setFrameShadow(QFrame::Raised);
    Panel1->setAutoFillBackground(true);
    Panel1->setCursor(Qt::SizeAllCursor);
    Panel1->hide();

    BitBtn_desactive_var = place(new QPushButton(tr("Desactiver reception"), Panel1),
                                 "BitBtn_desactive_var", 1, 1, 120, 24);
    BitBtn_desactive_var->setIcon(style()->standardIcon(QStyle::SP_BrowserStop));
    BitBtn_desactive_var->setFont(smallSerif());
    BitBtn_desactive_var->setEnabled(false);
    // Shown disabled most of the time; its caption must still be read.
    setReadable(BitBtn_desactive_var, QPalette::Disabled, QPalette::ButtonText,
                BitBtn_desactive_var->palette().color(QPalette::Disabled, QPalette::ButtonText));
    // The name and bit-text labels reach into the free room on their right:
    // at their fixed widths no readable type holds "Conversion (aucune
    // valeur d'entrer)" or a 16-bit text.
    Label_variable = place(new FittedLabel(Panel1), "Label_variable", 122, 7, 233, 13);
    setReadable(Label_variable, QPalette::All, QPalette::WindowText, Qt::red);
    Label_valeur_dec = place(new FittedLabel(Panel1), "Label_valeur_dec", 2, 30, 85, 13);
    Edit_valeur_dec = place(new QLineEdit(Panel1), "Edit_valeur_dec", 122, 26, 233, 21);
    Edit_valeur_dec->setToolTip(tr("Valeur MAX conseiller 65535"));
    Edit_valeur_dec->setAccessibleName(tr("Decimal value"));
    Label_valeur_hex = place(new FittedLabel(Panel1), "Label_valeur_hex", 2, 54, 84, 13);
    Label2 = place(new FittedLabel(Panel1), "Label2", 107, 54, 6, 13);
    Label2->setText(QStringLiteral("h"));
    Edit_valeur_hex = place(new QLineEdit(Panel1), "Edit_valeur_hex", 122, 50, 233, 21);
    Edit_valeur_hex->setAccessibleName(tr("Hexadecimal value"));
    Edit_valeur_hex->setToolTip(
        tr("Valeur hexadecimal de: 0..F , 0..F , 0..F , 0..F              2 Octets MAX") +
        QStringLiteral("\r\n") + QString(40, u' ') + QStringLiteral("x       x       x       x"));
    Label_valeur_bin = place(new FittedLabel(Panel1), "Label_valeur_bin", 2, 78, 118, 13);
    for (int i = 0; i < BitCount; ++i) {
        // Four groups of four fields, 13 pixels apart, 8 pixels between groups.
        const int left = 122 + 13 * i + 8 * (i / 4);
        auto* field = new QLineEdit(Panel1);
        field->setObjectName(QStringLiteral("Edit%1").arg(i + 1));
        field->setGeometry(left, 74, 13, 21);
        field->setToolTip(tr("Click pour inverser le bit"));
        field->setAccessibleName(tr("Bit %1").arg(BitCount - 1 - i)); // most significant first
        Edit[static_cast<std::size_t>(i)] = field;
    }
    BitBtn_OK = place(new QPushButton(tr("Ok"), Panel1), "BitBtn_OK", 2, 98, 75, 25);
    Button_envoie = place(new QPushButton(tr("Envoie"), Panel1), "Button_envoie", 145, 97, 75, 25);
    BitBtn_Annuler =
        place(new QPushButton(tr("Annuler"), Panel1), "BitBtn_Annuler", 282, 98, 75, 25);
}
