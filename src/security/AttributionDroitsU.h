#pragma once
#include "security/UnitDroits.h"

#include <QDialog>
#include <QHash>

class QCheckBox;
class QComboBox;
class QPushButton;
class QTabWidget;

// Grants rights to the active users of the year.
class TAttributionDroitsForm : public QDialog {
    Q_OBJECT
public:
    explicit TAttributionDroitsForm(QWidget *parent = nullptr);
    ~TAttributionDroitsForm() override;

    // Number of users offered; the screen is not opened without one.
    int userCount() const;
    // Opens the screen modally, or tells that there is no user.
    static void open(QWidget *parent);

    void UpdateRights(const QString &login);
    void SwitchInitializedTo(bool value) { m_initialized = value; }

    const TDroitsSelection &selection() const { return m_selection; }
    QString ancienneDroits() const { return m_ancienneDroits; }
    static QString boxObjectName(const QString &boxId);
    static QString selectAllObjectName(const QString &groupKey);
    bool rightsLoaded() const { return m_loaded; }

private slots:
    void BitBtnEnregistrerClick();

private:
    void boxClicked(const QString &id, bool checked);
    void selectAllClicked(const QString &groupKey);
    void syncBoxes();
    void reloadCurrentUser();
    void enableSaving();

    QComboBox *m_users;
    QTabWidget *m_pages;
    QList<QPushButton *> m_saveButtons;
    QHash<QString, QCheckBox *> m_boxes;
    QHash<QString, QCheckBox *> m_selectAll;
    QHash<QString, QString> m_groupOfBox;
    TDroitsSelection m_selection;
    QString m_ancienneDroits;
    bool m_initialized = false;
    // False while the selected user's rights could not be read: such a
    // selection is never saved over the stored rights.
    bool m_loaded = false;
    bool m_canEdit = false;
    int m_userCount = 0;
};
