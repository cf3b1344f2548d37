// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the parameter table does not say about the writable parameters: the
// highest value each setting accepts, and what a device profile does with it.
//
// X(property, maximum, profile)
//   profile: Restored, an adjustment that a profile saves and restores;
//            Genlock, restored only on the model with the genlock input (65);
//            Never, a command or a debug value that no restore ever sends.
// Every writable parameter of OrbexParameters.h has exactly one row here (the
// build checks it); read-only parameters have none.
// clang-format off
#define ORBEX_SETTINGS(X) \
    X(addrdbg, 0xFFFF, Never) \
    X(datadbg, 255, Never) \
    X(factoryReset, 1, Never) \
    X(lockings, 1, Never) \
    X(hPos, 255, Restored) \
    X(vPos, 255, Restored) \
    X(hSiz, 255, Restored) \
    X(vSiz, 255, Restored) \
    X(zhPos, 255, Restored) \
    X(zvPos, 255, Restored) \
    X(zhSiz, 255, Restored) \
    X(zvSiz, 255, Restored) \
    X(blackLevel, 128, Restored) \
    X(levelofred, 255, Restored) \
    X(levelofgreen, 255, Restored) \
    X(levelofbleu, 255, Restored) \
    X(antiflicker, 7, Restored) \
    X(overscan, 1, Restored) \
    X(freeze, 1, Never) \
    X(formatimage, 2, Restored) \
    X(numberexitaim, 7, Restored) \
    X(oasp, 2, Restored) \
    X(memocentering, 1, Never) \
    X(remindcenter, 1, Never) \
    X(imageadjust, 1, Never) \
    X(deletcentememo, 1, Never) \
    X(possentrysog, 1, Restored) \
    X(loadingentry, 1, Restored) \
    X(hsmooth, 1, Restored) \
    X(genlockwanted, 1, Genlock) \
    X(glkscp, 255, Genlock) \
    X(alighorgenlock, 127, Genlock) \
    X(outsignal, 2, Restored) \
    X(rgbi, 1, Restored) \
    X(chgtgensig, 1, Genlock) \
    X(STADNBY, 1, Never)
// clang-format on

// The commands that act once when sent a value other than 0 (the device then
// reports 0 again): factory reset, store, recall, picture preset and erase.
#define ORBEX_ACTS_ONCE(X)                                                                         \
    X(factoryReset) X(memocentering) X(remindcenter) X(imageadjust) X(deletcentememo)
