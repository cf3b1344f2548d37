#include "Unit_Orbex.h"

void TForm1::buildCommands() {}
void TForm1::BlinkStandBy() {}
void TForm1::FreezeBlink() {}
