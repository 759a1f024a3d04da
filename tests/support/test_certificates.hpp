#pragma once

#include <filesystem>

namespace testsupport {

// A throw-away certificate authority and a server certificate it signed for 127.0.0.1 (and the exam
// board's host, which syllabus tests answer from 127.0.0.1), written as
// PEM files into a fresh temporary folder. Made at test time so no key material is checked in.
struct TestCertificates {
    std::filesystem::path directory;
    std::filesystem::path authority;   // trust this to reach the server
    std::filesystem::path certificate; // the server's certificate
    std::filesystem::path key;         // the server's private key

    static const TestCertificates& shared(); // made once per test program
};

} // namespace testsupport
