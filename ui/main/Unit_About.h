// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QPixmap>
#include <QWidget>

class QGroupBox;
class QLabel;

// The About window: filled by the main window, no behaviour of its own.
// Closing it only hides it.
class TForm_About : public QWidget {
    Q_OBJECT
public:
    explicit TForm_About(QWidget* parent = nullptr);

    QLabel* Image_Main = nullptr;
    QLabel* Image_incrementale = nullptr; // the model picture, over Image_Main
    QList<QPixmap> ImageList1;            // model pictures, index = model index
    QLabel* Panel1 = nullptr;

    QGroupBox* GroupBox_SoftWare = nullptr;
    QLabel* Label_Version = nullptr;

    QGroupBox* GroupBox2 = nullptr;
    QLabel* label_verupd = nullptr;
    QLabel* Label_Output_SDI = nullptr;
    QLabel* Label_installed_Output_SDI = nullptr;
    QLabel* Label_Carte_LAN = nullptr;

    QGroupBox* GroupBox_checksums = nullptr;
    QLabel* label_I = nullptr;
    QLabel* label_k = nullptr;
    QLabel* Label_S = nullptr;
    QLabel* Label_V = nullptr;
    QLabel* Label_F = nullptr;

private:
    void buildPictures();
    void buildSoftwareGroup();
    void buildDeviceGroup();
    void buildChecksumGroup();
};

extern TForm_About* Form_About;
