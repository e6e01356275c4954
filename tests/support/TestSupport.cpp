#include "TestSupport.h"

#include <QDir>

QString testOutputDir(const QString &sub)
{
    QString path = QStringLiteral(TUITIONIX_TEST_OUTPUT_DIR);
    if (!sub.isEmpty())
        path += QLatin1Char('/') + sub;
    QDir().mkpath(path);
    return path;
}
