/*
 * Resolves test folders from environment variables. The output folder falls back to test-output
 * under the current directory and is created on demand. A missing source folder stops the run.
 */
#include "TestSupport.h"

#include <QDir>

QString testOutputDir(const QString &sub)
{
    QString path = qEnvironmentVariable("TUITIONIX_TEST_OUTPUT_DIR");
    if (path.isEmpty())
        path = QDir::currentPath() + QStringLiteral("/test-output");
    if (!sub.isEmpty())
        path += QLatin1Char('/') + sub;
    QDir().mkpath(path);
    return path;
}

QString sourceDir()
{
    const QString dir = qEnvironmentVariable("TUITIONIX_SOURCE_DIR");
    if (dir.isEmpty())
        qFatal("TUITIONIX_SOURCE_DIR is not set: run the tests through ctest or scripts/test.");
    return dir;
}
