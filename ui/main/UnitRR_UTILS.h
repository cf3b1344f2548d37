// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <span>

// Lookups over small constant tables of integers, indexed from 0.

// Position of the first element equal to Value; -1 when none.
int TabIndexOf(int Value, std::span<const int> Table);
// The element at Index; outside the table a warning box says so and 0 comes back.
int TabValueAt(int Index, std::span<const int> Table);
// Index := position of the first element equal to Value (-1 when none); true when found.
bool TabFind(int Value, std::span<const int> Table, int& Index);
