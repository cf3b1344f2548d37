// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The caption of the scroll bar bound to `parameter`, untranslated (in the
// TForm1 context); nullptr when no bar is bound to it. From the bars' table
// in Unit_Orbex_Bars.cpp.
const char* boundBarCaption(int parameter);
