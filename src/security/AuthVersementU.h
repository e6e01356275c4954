#pragma once
#include "fees/UniteCFrais.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QListWidget;
class QPushButton;

// Replaces the user's rows of auth_frais by the given fees in one
// transaction; the journal entry is written only when the joined labels differ
// from `ancienneFrais`. Returns whether an entry was written. Throws
// TAppException (rolled back) on failure or without the privilege right.
bool saveAuthFrais(const QString &login, const QList<TCFrais> &frais, const QString &ancienneFrais);
// Whether saving an empty set for this login would leave auth_frais with no
// row at all (which lets every user collect every fee).
bool savingNothingEmptiesAuthFrais(const QString &login);

// Which fees each user may collect.
class TFormAuthVersement : public QDialog {
    Q_OBJECT
public:
    explicit TFormAuthVersement(QWidget *parent = nullptr);
    ~TFormAuthVersement() override;

    void RefreshListBox();
    QString ancienneFrais() const { return m_ancienneFrais; }

private slots:
    void BitBtnEnregistrerClick();
    void CheckBoxToutSelectionnerClick(bool checked);

private:
    QComboBox *m_users;
    QListWidget *m_list;
    QCheckBox *m_all;
    QPushButton *m_save;
    QList<TCFrais> m_frais;
    QString m_ancienneFrais;
    bool m_loaded = false;
};
