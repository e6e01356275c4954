#pragma once
#include <QString>

namespace manual {

// Lays out the chapters (*.md of the folder, in name order) as one PDF: a
// title page, a table of contents with page numbers, then the chapters with
// their pictures (found in the folder given, scaled to the page), each page
// numbered. Returns the process status; messages go to stderr.
int writeManualPdf(const QString &sourceDir, const QString &pictureDir, const QString &outputPdf,
                   const QString &version);

} // namespace manual
