// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Profile.h"

#include <QObject>
#include <QString>
#include <vector>

class ChoiceWriter;
class QAction;
class QMenu;
class QTimer;
class QWidget;
class TOrbex;

// "Save device settings..." and "Load device settings..." of the File menu:
// the device's settings saved to a profile, and a profile's settings sent to
// the device once the user has seen what changes (worked out again from the
// device's values when the user agrees). After a send, the values
// the device set otherwise than the file (or did not report) are shown.
class DeviceProfileActions : public QObject {
    Q_OBJECT
public:
    // Adds both items to `menu` above `before`; writes go through `writer`,
    // so that the reports they bring are not written back.
    DeviceProfileActions(TOrbex& driver, ChoiceWriter& writer, QWidget* window, QMenu* menu,
                         QAction* before);

    QAction* saveAction() const { return m_save; }
    QAction* loadAction() const { return m_load; }

    // "unitA" becomes "unitA.profile"; a name with a suffix stays as it is.
    static QString withProfileSuffix(const QString& path);

    void saveTo(const QString& path);
    // Shows what differs and sends it once the user agrees.
    void loadFrom(const QString& path);

    // How long the device has to report every value sent.
    static constexpr int AnswerTimeMs = 3000;

private:
    void saveClicked();
    void loadClicked();
    bool deviceReady();
    void warn(const QString& text);
    // Says so when the plan changes nothing.
    bool nothingToChange(const Profile::Plan& plan);
    bool agreed(const QString& path, const Profile::Plan& plan);
    void reported(int index);
    void showOutcome();

    TOrbex& m_driver;
    ChoiceWriter& m_writer;
    QWidget* m_window;
    QAction* m_save;
    QAction* m_load;
    // The values of the last send that the device has not reported yet.
    std::vector<Profile::Change> m_unanswered;
    QStringList m_differences; // one line each
    QString m_sentFrom;
    QTimer* m_deadline;
};
