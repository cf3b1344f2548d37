#include "Unit_Orbex.h"

void TForm1::buildSignalPages() {}
