#pragma once
#include <QDate>
#include <QList>
#include <QString>
#include <memory>

// A category of other incomes (table other_incomes_category).
class TCOtherIncomesCategory {
public:
    TCOtherIncomesCategory() = default;
    TCOtherIncomesCategory(int id, QString description, QString lib)
        : m_id(id), m_lib(std::move(lib)), m_description(std::move(description))
    {
    }

    int GetId() const { return m_id; }
    void SetId(int v) { m_id = v; }
    QString GetLib() const { return m_lib; }
    void SetLib(const QString &v) { m_lib = v; }
    QString GetDescription() const { return m_description; }
    void SetDescription(const QString &v) { m_description = v; }

    // Categories by label, for a chooser; unlike FindAll, a failure is thrown.
    static QList<TCOtherIncomesCategory> ListeCategories(const QString &annee);
    // Every category; empty when the query fails.
    static QList<TCOtherIncomesCategory> FindAll(const QString &annee);
    static std::unique_ptr<TCOtherIncomesCategory> FindByID(int id, const QString &annee);
    // True when an income of any date belongs to the category.
    static bool HasLinkedIncomes(int id, const QString &annee);

private:
    int m_id = 0;
    QString m_lib;
    QString m_description;
};

// An income received outside students' payments (table other_incomes).
class TCOtherIncomes {
public:
    TCOtherIncomes() = default;
    TCOtherIncomes(int id, int categoryId, QDate incomeDate, double amount, QString comment)
        : m_id(id), m_categoryId(categoryId), m_incomeDate(incomeDate), m_amount(amount), m_comment(std::move(comment))
    {
    }

    int GetId() const { return m_id; }
    void SetId(int v) { m_id = v; }
    int GetCategoryId() const { return m_categoryId; }
    void SetCategoryId(int v) { m_categoryId = v; }
    QDate GetIncomeDate() const { return m_incomeDate; }
    void SetIncomeDate(const QDate &v) { m_incomeDate = v; }
    double GetAmount() const { return m_amount; }
    void SetAmount(double v) { m_amount = v; }
    QString GetComment() const { return m_comment; }
    void SetComment(const QString &v) { m_comment = v; }

    static std::unique_ptr<TCOtherIncomes> FindByID(int id, const QString &annee);

private:
    int m_id = 0;
    int m_categoryId = 0;
    QDate m_incomeDate;
    double m_amount = 0;
    QString m_comment;
};
