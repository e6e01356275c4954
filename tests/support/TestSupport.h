#pragma once
#include "ui/Sounds.h"
#include "ui/Prompts.h"

#include <QString>

// Installs a scripted prompt service and a recording sound service for the
// lifetime of the object, so no test ever blocks on a modal box.
class TestServices {
public:
    TestServices()
    {
        setPromptService(&prompts);
        setSoundService(&sounds);
    }
    ~TestServices()
    {
        setPromptService(nullptr);
        setSoundService(nullptr);
    }
    void reset()
    {
        prompts.clear();
        sounds.played.clear();
    }

    TScriptedPromptService prompts;
    TRecordingSoundService sounds;
};

// Folder under the build tree where tests leave PDFs and workbooks for review.
QString testOutputDir(const QString &sub = {});
// The checkout the tests were built from (fixture scripts live there).
QString sourceDir();
