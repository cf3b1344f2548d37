// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <cstdint>

enum TArrondi : std::uint8_t {
    Arr_IDONTCARE,
    Arr_VsPair,
    Arr_VsZero,
    Arr_VsPlusInf,
    Arr_VsMoinsInf,
};

// Maps a driver value range linearly onto a shown range and writes the result
// with a chosen rounding and precision. Reconfigured by its user before each use.
class TConversion_V2 : public QObject {
    Q_OBJECT
public:
    explicit TConversion_V2(QObject* owner = nullptr) : QObject(owner) {}

    qint32 ValInit_MinDrv = 0;
    qint32 ValInit_MaxDrv = 0;
    qint32 ValInit_MinCaption = 0;
    qint32 ValInit_MaxCaption = 0;
    TArrondi vTypeArrondi = Arr_IDONTCARE;
    quint8 vNumTotal = 0;
    quint8 vNumAfterFloat = 0;

    // Driver value to value text; raises EIntOverflow (Caption unchanged).
    void ValPosDrvToCaption(int Value, QString& Caption) const;
    // Shown value back to the offset from the driver minimum.
    int ValCaptionToDrv(int Value) const;
};
