// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The device's vocabulary: 59 parameters, each with the reply key the device
// writes in front of a value, the command code the host writes behind one,
// the driver property that holds it and the change event it raises.
//
// X(index, replyKey, commandCode, property, kind, writable, declaredDefault, changeEvent)
//   kind: Cardinal (unsigned 32-bit) or Boolean (one byte, the low eight bits
//   of whatever the device reports).
// clang-format off
#define ORBEX_PARAMETERS(X) \
    X(0, "ADBG", "@", addrdbg, Cardinal, true, 0, OnADBGchange) \
    X(1, "DDBG", ">", datadbg, Cardinal, true, 0, OnDDBGchange) \
    X(2, "DEV", "?", deviceType, Cardinal, false, 0, OnDEVchange) \
    X(3, "UNIT", "U", freqMeasure, Cardinal, false, 0, OnUNITchange) \
    X(4, "I_", "xi", Ichecksum, Cardinal, false, 0, OnVERIchange) \
    X(5, "K_", "xk", Kchecksum, Cardinal, false, 0, OnVERKchange) \
    X(6, "S_", "xs", Schecksum, Cardinal, false, 0, OnVERSchange) \
    X(7, "V_", "xv", Vchecksum, Cardinal, false, 0, OnVERVchange) \
    X(8, "F_", "xf", Fchecksum, Cardinal, false, 0, OnVERFchange) \
    X(9, "VERU", "xu", VERUPD, Cardinal, false, 0, OnVERUPDchange) \
    X(10, "OPT", "yo", options, Cardinal, false, 0, OnOPTchange) \
    X(11, "FRES", "Y", factoryReset, Boolean, true, 0, OnFRESETchange) \
    X(12, "LOCK", "yl", lockings, Cardinal, true, 0, OnLOCKchange) \
    X(13, "ILD", "il", lineDuration, Cardinal, false, 0, OnILDchange) \
    X(14, "ILSD", "is", lineSyncDur, Cardinal, false, 0, OnILSDchange) \
    X(15, "IFD", "id", frameDur, Cardinal, false, 0, OnIFDchange) \
    X(16, "IFSD", "it", frameSyncDur, Cardinal, false, 0, OnIFSDchange) \
    X(17, "IST", "ik", syncKind, Cardinal, false, 0, OnISYNCchange) \
    X(18, "IPS", "ip", sigPresence, Boolean, false, 0, OnIPSIGchange) \
    X(19, "IHP", "ih", hSyncPos, Boolean, false, 0, OnIHPOLchange) \
    X(20, "IVP", "iv", vSyncPosP, Boolean, false, 0, OnIVPOLchange) \
    X(21, "IIN", "ii", intSignal, Boolean, false, 0, OnIINTchange) \
    X(22, "IOO", "io", outOfRange, Boolean, false, 0, OnIOORchange) \
    X(23, "IFA", "if", familySig, Cardinal, false, 0, OnIFAMchange) \
    X(24, "HP", "h", hPos, Cardinal, true, 128, OnHPOSchange) \
    X(25, "VP", "v", vPos, Cardinal, true, 128, OnVPOSchange) \
    X(26, "HW", "w", hSiz, Cardinal, true, 128, OnHSIZchange) \
    X(27, "VS", "s", vSiz, Cardinal, true, 128, OnVSIZchange) \
    X(28, "ZHP", "H", zhPos, Cardinal, true, 128, OnZHPOSchange) \
    X(29, "ZVP", "V", zvPos, Cardinal, true, 128, OnZVPOSchange) \
    X(30, "ZHW", "W", zhSiz, Cardinal, true, 128, OnZHSIZchange) \
    X(31, "ZVS", "S", zvSiz, Cardinal, true, 128, OnZVSIZchange) \
    X(32, "BLK", "k", blackLevel, Cardinal, true, 128, OnBLKLVchange) \
    X(33, "RLV", "r", levelofred, Cardinal, true, 128, OnRLVchange) \
    X(34, "GLV", "g", levelofgreen, Cardinal, true, 128, OnGLVchange) \
    X(35, "BLV", "b", levelofbleu, Cardinal, true, 128, OnBLVchange) \
    X(36, "FLK", "f", antiflicker, Cardinal, true, 0, OnFLICKchange) \
    X(37, "OVR", "o", overscan, Boolean, true, 0, OnOVERchange) \
    X(38, "FRZ", "z", freeze, Boolean, true, 0, OnIFRZchange) \
    X(39, "OFMT", "F", formatimage, Cardinal, true, 1, OnOFMTchange) \
    X(40, "OPAT", "P", numberexitaim, Cardinal, true, 0, OnOPATchange) \
    X(41, "ASP", "a", oasp, Cardinal, true, 0, OnOASPchange) \
    X(42, "STO", "M", memocentering, Boolean, true, 0, OnSTOREchange) \
    X(43, "REC", "R", remindcenter, Boolean, true, 0, OnRECALLchange) \
    X(44, "PRES", "yp", imageadjust, Boolean, true, 0, OnPRESETchange) \
    X(45, "EPOS", "ye", deletcentememo, Boolean, true, 0, OnERAPOSchange) \
    X(46, "SOGI", "E", possentrysog, Boolean, true, 0, OnSOGIchange) \
    X(47, "LOAD", "l", loadingentry, Boolean, true, 0, OnILOADchange) \
    X(48, "HSMT", "L", hsmooth, Boolean, true, 0, OnHSMTchange) \
    X(49, "REFR", "GR", genlockwanted, Cardinal, true, 0, OnGLKREQchange) \
    X(50, "REFA", "GA", stategenlock, Cardinal, false, 0, OnGLKACTchange) \
    X(51, "REFF", "GF", famsignalref, Cardinal, false, 0, OnGLKFAMchange) \
    X(52, "REFT", "GT", freqhatsignref, Cardinal, false, 0, OnGLKFRQchange) \
    X(53, "REFS", "GS", glkscp, Cardinal, true, 0, OnGLKSCPchange) \
    X(54, "REFH", "GP", alighorgenlock, Cardinal, true, 0, OnGLKHPHchange) \
    X(55, "OSIG", "e", outsignal, Cardinal, true, 0, OnOSIGchange) \
    X(56, "RGBI", "D", rgbi, Cardinal, true, 0, OnRGBIchange) \
    X(57, "GLD", "GL", chgtgensig, Cardinal, true, 0, OnGLOADchange) \
    X(58, "STBY", "ZZ", STADNBY, Boolean, true, 0, OnSTADNBYchange)
// clang-format on
