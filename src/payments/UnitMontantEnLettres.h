#pragma once
#include <QString>
#include <QtGlobal>

// Amounts written out in words, as printed on receipts, journals and vouchers.

// French words of an integer, capitals, each word preceded by a space
// (" UN MILLION CINQ CENT MILLE"); 0 gives " Zéro", a negative number starts
// with "Moins".
QString nombreEnLettres(qint64 n);

// French amount: words of the integer part + " Franc(s) CFA", then
// " et " + words of the centimes when there are any. The integer part is taken
// from the amount itself (64 bits), the centimes are its first two decimals.
QString montantEnLettres(double amount);

// English words of a group of three digits (0-999), lower case, each word
// followed by a space ("one hundred and sixty "); 0 gives "".
QString hundredsInWords(int n);

// English amount. With the currency flag: "ONE THOUSAND, FIVE HUNDRED Franc CFA."
// or "... Franc CFA and fifty paise."; without it: "one thousand, five hundred "
// followed by "decimal " and one word per decimal digit. Amounts whose integer
// part has no scale word (1e18 and above, or not a number) give "ERROR:".
QString amountInWords(bool currency, double amount);
