// A test seam: a file write that fails on request at a chosen step, as a full disk or a
// refused folder would make it. Only the file writer and the tests include it.
#pragma once

class TWriteFault {
public:
    enum class Step { Create, Write, Rename };

    // While one lives, WriteFileReplacing fails at `step` with the error number `error`
    // (ENOSPC, EACCES, ...). At Write, half the bytes are written before it fails. One thread.
    TWriteFault(Step step, int error);
    ~TWriteFault();
    TWriteFault(const TWriteFault&) = delete;
    TWriteFault& operator=(const TWriteFault&) = delete;

    // The error number the write is to fail with at `step`, or 0. For the file writer.
    static int At(Step step);

private:
    Step step_;
    int error_;
    TWriteFault* previous_;
};
