// The script transfer.
#include "Debug.h"

void TForm_debug::ConnectScriptTransfer() {}
void TForm_debug::Envoiedefichiertxttoutcollertxt1Click() {}
void TForm_debug::Stop1Click() {}
void TForm_debug::evenement_tempo() {}
void TForm_debug::ScrollBar_durationScroll() {}
