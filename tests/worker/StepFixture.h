#pragma once
// A worker set up for driving single steps in-process, a front-end window that records its
// texts, the log and a scratch folder. CreateSubDir walks by the current folder; it goes back
// afterwards, so the scratch folder can be removed.

#include "worker/StagehandProbe.h"

#include "tests/support/LogCapture.h"
#include "tests/support/TestPaths.h"
#include "tests/worker/SystemProbe.h"

#include <gtest/gtest.h>

#include <string>

class StepFixture : public ::testing::Test
{
protected:
    StepFixture() : m_foreman("KZ Test Foreman") { m_worker.PrepareSteps(m_foreman.Window()); }
    ~StepFixture() override { SetCurrentDirectoryA(BinDir().c_str()); }

    // deinst.log of the destination, once the worker has closed it.
    std::string ClosedRecord(const std::string& destination)
    {
        m_worker.CloseRemovalRecord();
        return FileBytes(destination + "deinst.log");
    }

    ScratchDir m_dir;
    LogCapture m_foreman;
    LogCapture m_log;
    StagehandProbe m_worker;
};
