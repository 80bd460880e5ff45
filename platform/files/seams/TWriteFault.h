// A test seam: a file write that fails on request at a chosen step, as a full disk or a
// refused folder would make it, or stops there for a while, as a slow disk would. Only the file
// writer and the tests include it.
#pragma once

#include <functional>

class TWriteFault {
public:
    // Making the hidden file, writing it, flushing it, renaming it over the name, flushing the
    // folder.
    enum class Step { Create, Write, Sync, Rename, SyncFolder };

    // While one lives, WriteFileReplacing fails at `step` with the error number `error`
    // (ENOSPC, EACCES, ...). At Write, half the bytes are written before it fails. One thread.
    TWriteFault(Step step, int error);
    // While one lives, WriteFileReplacing calls `pause` when it reaches `step` and then goes on.
    TWriteFault(Step step, std::function<void()> pause);
    ~TWriteFault();
    TWriteFault(const TWriteFault&) = delete;
    TWriteFault& operator=(const TWriteFault&) = delete;

    // Calls the pause armed for `step`, if any; then the error number the write is to fail with
    // at `step`, or 0. For the file writer.
    static int At(Step step);

private:
    Step step_;
    int error_ = 0;
    std::function<void()> pause_;
    TWriteFault* previous_;
};
