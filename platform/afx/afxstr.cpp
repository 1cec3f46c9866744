#include "platform/afx/afxstr.h"
#include "platform/afx/afxwin.h"
#include <cstdarg>
#include <cstdio>

CString CString::Left(int n) const {
    if (n < 0) n = 0;
    return CString(s_.substr(0, (size_t)n));
}

CString CString::Right(int n) const {
    if (n < 0) n = 0;
    if ((size_t)n >= s_.size()) return *this;
    return CString(s_.substr(s_.size() - n));
}

CString CString::Mid(int first) const { return Mid(first, GetLength()); }

CString CString::Mid(int first, int n) const {
    if (first < 0) first = 0;
    if (n < 0) n = 0;
    if ((size_t)first >= s_.size()) return CString();
    return CString(s_.substr(first, n));
}

int CString::Find(char c, int start) const {
    if (start < 0 || (size_t)start > s_.size()) return -1;
    size_t p = s_.find(c, start);
    return p == std::string::npos ? -1 : (int)p;
}

int CString::Find(const char* sub, int start) const {
    if (!sub || start < 0 || (size_t)start > s_.size()) return -1;
    size_t p = s_.find(sub, start);
    return p == std::string::npos ? -1 : (int)p;
}

int CString::ReverseFind(char c) const {
    size_t p = s_.rfind(c);
    return p == std::string::npos ? -1 : (int)p;
}

void CString::MakeUpper() {
    if (!s_.empty()) CharUpperBuffA(&s_[0], (DWORD)s_.size());
}

void CString::MakeLower() {
    if (!s_.empty()) CharLowerBuffA(&s_[0], (DWORD)s_.size());
}

void CString::TrimLeft() {
    size_t i = 0;
    while (i < s_.size() && (s_[i] == ' ' || s_[i] == '\t' || s_[i] == '\r' || s_[i] == '\n')) ++i;
    s_.erase(0, i);
}

void CString::TrimRight() {
    size_t n = s_.size();
    while (n > 0 && (s_[n - 1] == ' ' || s_[n - 1] == '\t' || s_[n - 1] == '\r' || s_[n - 1] == '\n')) --n;
    s_.resize(n);
}

int CString::Replace(const char* from, const char* to) {
    if (!from || !*from) return 0;
    std::string with = to ? to : "";
    size_t len = strlen(from), pos = 0;
    int count = 0;
    while ((pos = s_.find(from, pos)) != std::string::npos) {
        s_.replace(pos, len, with);
        pos += with.size();
        ++count;
    }
    return count;
}

void CString::FormatV(const char* fmt, va_list args) {
    va_list copy;
    va_copy(copy, args);
    int n = vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    if (n < 0) {
        s_.clear();
        return;
    }
    std::string out((size_t)n + 1, '\0');
    vsnprintf(&out[0], out.size(), fmt, args);
    out.resize((size_t)n);
    s_.swap(out);
}

void CString::Format(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    FormatV(fmt, args);
    va_end(args);
}

BOOL CString::LoadString(UINT id) {
    char buf[1024];
    int n = ::LoadStringA(AfxGetResourceHandle(), id, buf, sizeof buf);
    s_.assign(buf, n > 0 ? n : 0);
    return n > 0;
}

char* CString::GetBuffer(int minLength) {
    size_t want = minLength > 0 ? (size_t)minLength : 0;
    if (want < s_.size()) want = s_.size();
    // One byte more for the terminator that callers write; ReleaseBuffer trims it.
    s_.resize(want + 1);
    return &s_[0];
}

void CString::ReleaseBuffer(int newLength) {
    if (newLength < 0 || (size_t)newLength > s_.size()) newLength = (int)strnlen(s_.c_str(), s_.size());
    s_.resize((size_t)newLength);
}
