// CString: the class library's 8-bit string, over std::string.
#pragma once
#include <windows.h>
#include <cstring>
#include <string>

class CString {
public:
    CString() = default;
    CString(const char* s) : s_(s ? s : "") {}
    CString(const char* s, int n) : s_(s ? std::string(s, n) : std::string()) {}
    CString(char c, int repeat = 1) : s_(repeat > 0 ? repeat : 0, c) {}
    CString(const std::string& s) : s_(s) {}

    int GetLength() const { return (int)s_.size(); }
    bool IsEmpty() const { return s_.empty(); }
    void Empty() { s_.clear(); }
    operator const char*() const { return s_.c_str(); }
    const char* GetString() const { return s_.c_str(); }
    const std::string& str() const { return s_; }
    char GetAt(int i) const { return s_[i]; }
    char operator[](int i) const { return s_[i]; }
    void SetAt(int i, char c) { s_[i] = c; }

    CString& operator=(const char* s) {
        s_ = s ? s : "";
        return *this;
    }
    CString& operator=(char c) {
        s_.assign(1, c);
        return *this;
    }
    CString& operator+=(const char* s) {
        if (s) s_ += s;
        return *this;
    }
    CString& operator+=(const CString& s) {
        s_ += s.s_;
        return *this;
    }
    CString& operator+=(char c) {
        s_ += c;
        return *this;
    }
    friend CString operator+(const CString& a, const CString& b) { return CString(a.s_ + b.s_); }
    friend CString operator+(const CString& a, const char* b) { return CString(a.s_ + (b ? b : "")); }
    friend CString operator+(const char* a, const CString& b) { return CString((a ? a : "") + b.s_); }
    friend CString operator+(const CString& a, char c) { return CString(a.s_ + c); }

    // By the bytes, as the operators compare: lstrcmp would sort by words
    // ("B" after "a", hyphens nearly ignored) and disagree with operator<.
    int Compare(const char* s) const { return strcmp(s_.c_str(), s ? s : ""); }
    int CompareNoCase(const char* s) const { return _stricmp(s_.c_str(), s ? s : ""); }
    friend bool operator==(const CString& a, const CString& b) { return a.s_ == b.s_; }
    friend bool operator==(const CString& a, const char* b) { return a.s_ == (b ? b : ""); }
    friend bool operator==(const char* a, const CString& b) { return b == a; }
    friend bool operator!=(const CString& a, const CString& b) { return !(a == b); }
    friend bool operator!=(const CString& a, const char* b) { return !(a == b); }
    friend bool operator!=(const char* a, const CString& b) { return !(b == a); }
    friend bool operator<(const CString& a, const CString& b) { return a.s_ < b.s_; }

    CString Left(int n) const;
    CString Right(int n) const;
    CString Mid(int first) const;
    CString Mid(int first, int n) const;
    int Find(char c, int start = 0) const;
    int Find(const char* sub, int start = 0) const;
    int ReverseFind(char c) const;
    void MakeUpper();
    void MakeLower();
    void TrimLeft();
    void TrimRight();
    void Trim() {
        TrimRight();
        TrimLeft();
    }
    int Replace(const char* from, const char* to);

    void Format(const char* fmt, ...);
    void FormatV(const char* fmt, va_list args);
    // Loads a string resource from the class library's resource module.
    BOOL LoadString(UINT id);

    // Direct buffer access; ReleaseBuffer(-1) takes the length up to the terminator.
    char* GetBuffer(int minLength);
    void ReleaseBuffer(int newLength = -1);

private:
    std::string s_;
};
