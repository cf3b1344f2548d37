#include "Unit_Orbex.h"

void TForm1::buildTitles() {}
void TForm1::Timer2Timer() {}
void TForm1::ShowAboutButtonState() {}
