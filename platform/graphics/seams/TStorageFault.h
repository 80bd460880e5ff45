// A test seam: pixel storage that is refused on request, to drive the out-of-memory paths.
// Only the bitmap's storage and the tests include it.
#pragma once

// While one lives, the nth request for pixel storage from then on (1: the next one) fails as if
// memory had run out, so the operation that made it throws EOutOfResources. A new bitmap and a
// change of pixel format each make one request; copies make none. One thread only.
class TStorageFault {
public:
    explicit TStorageFault(int nth);
    ~TStorageFault();
    TStorageFault(const TStorageFault&) = delete;
    TStorageFault& operator=(const TStorageFault&) = delete;

    // Whether the request meant to fail has come.
    bool Fired() const { return left_ == 0; }

    // Counts a storage request; true when it is to fail. Called by the bitmap's storage only.
    static bool Refuses();

private:
    int left_;
    TStorageFault* previous_;
};
