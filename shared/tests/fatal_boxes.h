// The fatal error boxes that the code under test raises, for both builds.
// Natively the test program supplies FatalErrorBox itself and records each
// call; under Windows the real box is shown, read and answered, and its
// caption is taken apart again.
#pragma once
#include <memory>
#include <string>
#include <vector>

struct FatalCall {
    int code;
    std::string source;  // upper case, without extension, as the box shows it
    int line;
    std::string module;  // "(default)" when the caller gave none
};

// The resource library beside the test program, as the scanner program
// loads it (its strings and the error box's texts); nothing natively.
class ResourceLibraryScope {
public:
    ResourceLibraryScope();
    ~ResourceLibraryScope();
    ResourceLibraryScope(const ResourceLibraryScope&) = delete;
    ResourceLibraryScope& operator=(const ResourceLibraryScope&) = delete;
    bool ok() const { return ok_; }

private:
    void* library_ = nullptr;
    bool ok_ = true;
};

// Records the boxes raised while it lives.
class FatalBoxes {
public:
    FatalBoxes();
    ~FatalBoxes();
    FatalBoxes(const FatalBoxes&) = delete;
    FatalBoxes& operator=(const FatalBoxes&) = delete;
    // The boxes so far; under Windows after waiting (a few seconds at most)
    // until at least count of them were seen.
    std::vector<FatalCall> Calls(size_t count = 0);

private:
    struct Watch;
    ResourceLibraryScope resources_;
    std::unique_ptr<Watch> watch_;
};
