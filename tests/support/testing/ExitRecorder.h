#pragma once

#include "platform/ProcessExit.h"

#include <vector>

namespace orvandel::test {

// Records exit codes instead of ending the process, from its creation to its destruction.
class ExitRecorder : public platform::ProcessExit
{
public:
    ExitRecorder() : previous_(replace(this)) {}
    ~ExitRecorder() override { replace(previous_); }
    ExitRecorder(const ExitRecorder&) = delete;
    ExitRecorder& operator=(const ExitRecorder&) = delete;

    void exitNow(int code) override { codes.push_back(code); }

    std::vector<int> codes;

private:
    ProcessExit* previous_;
};

} // namespace orvandel::test
