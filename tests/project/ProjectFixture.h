// A project with the source tree's definitions as its application folder.
#pragma once

#include "foundation/FileUtils.h"
#include "model/ModelStartup.h"
#include "project/BRNProject.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

class ProjectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetAppFolder(testsupport::sourceDir());
        InitializeModel();
    }
    void TearDown() override { SetAppFolder(QString()); }
    testsupport::TempDir dir;
};
