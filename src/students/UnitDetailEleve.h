/*
 * Declares the read-only student view; loaded() tells whether the constructor found the record,
 * which open() checks before showing it.
 */
#pragma once
#include <QDialog>
#include <QString>

// Read-only view of one student.
class TDetailEleve : public QDialog {
    Q_OBJECT
public:
    TDetailEleve(const QString &matricule, QWidget *parent = nullptr);
    static void open(QWidget *parent, const QString &matricule);
    bool loaded() const { return m_loaded; }

private:
    bool m_loaded = false;
};
