// The value editor panel.
#include "Debug.h"

void TForm_debug::ConnectValueEditor() {}
void TForm_debug::BitBtn_Operation_logiqueClick() {}
void TForm_debug::Edittext(const QString&) {}
QString TForm_debug::bintodec(const QString&) {
    return QStringLiteral("0");
}
bool TForm_debug::Edit_valeur_decKeyPress(QChar) {
    return false;
}
bool TForm_debug::Edit_valeur_hexKeyPress(QChar) {
    return false;
}
void TForm_debug::EditClick(int) {}
void TForm_debug::BitBtn_OKClick() {}
void TForm_debug::BitBtn_AnnulerClick() {}
void TForm_debug::Button_envoieClick() {}
void TForm_debug::Panel1MouseMove(Qt::MouseButtons, Qt::KeyboardModifiers, QPoint) {}
void TForm_debug::Panel1MouseUp() {}
