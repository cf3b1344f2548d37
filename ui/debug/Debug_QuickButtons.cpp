// The 26 quick command buttons.
#include "Debug.h"

void TForm_debug::ConnectQuickButtons() {}
void TForm_debug::BitBtn_ADBG_Click(int) {}
void TForm_debug::BitBtn_ADBG_MouseUp(int, Qt::MouseButton) {}
