/*
 * Drives the openssl command line to make a throwaway authority and certificates inside one
 * folder. create must run first, because issue signs with the ca.key and ca.crt it writes there;
 * selfSigned needs no authority. Every command goes through run, which sends openssl's output to
 * openssl.log in the folder. On a nonzero exit status, run keeps that output in lastError.
 */
#include "tests/support/TestCa.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace testsupport {

namespace {

// Elliptic-curve keys: made in milliseconds, where RSA keys take a good part of a second.
constexpr const char* kNewKey = "-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";

}  // namespace

TestCa::TestCa(std::string dir) : m_dir(std::move(dir)) {}

bool TestCa::run(const std::string& arguments) {
    const std::string log = m_dir + "/openssl.log";
    const std::string command = "openssl " + arguments + " >" + log + " 2>&1";
    // std::system returns the shell's status, and anything but 0 counts as a failure, including a
    // shell that could not start.
    if (std::system(command.c_str()) == 0) {
        return true;
    }
    std::ifstream in(log);
    std::ostringstream text;
    text << in.rdbuf();
    // Each command overwrites the log, so it holds only the failing command's output.
    m_error = "openssl " + arguments + ": " + text.str();
    return false;
}

bool TestCa::create() {
    return run(std::string("req -x509 ") + kNewKey + " -keyout " + m_dir + "/ca.key -out " +
               certificateFile() + " -subj /CN=Trawlix-Test-CA -days 2");
}

bool TestCa::issue(const std::string& name, const std::string& altNames, Validity validity,
                   Issued& out) {
    const std::string base = m_dir + "/" + name;
    // The paths are filled before the commands run, so out names the files even when a step fails.
    out = {base + ".crt", base + ".key"};
    // The alternative names reach the signed certificate through this file, which is passed as
    // -extfile to the signing step.
    std::ofstream(base + ".ext") << "subjectAltName=" << altNames << "\n";
    // A negative number of days puts the end of validity before its start, in the past.
    const char* days = validity == Validity::kExpired ? "-1" : "1";
    // Two steps: first a key and a signing request, then the authority's signature; && skips
    // signing when the request failed. -CAserial keeps the serial counter in the folder, so
    // successive certificates get new numbers.
    return run(std::string("req ") + kNewKey + " -keyout " + out.key + " -out " + base +
               ".csr -subj /CN=" + name) &&
           run("x509 -req -in " + base + ".csr -CA " + certificateFile() + " -CAkey " + m_dir +
               "/ca.key -CAcreateserial -CAserial " + m_dir + "/ca.srl -out " + out.certificate +
               " -days " + days + " -extfile " + base + ".ext");
}

bool TestCa::selfSigned(const std::string& name, const std::string& altNames, Issued& out) {
    const std::string base = m_dir + "/" + name;
    out = {base + ".crt", base + ".key"};
    return run(std::string("req -x509 ") + kNewKey + " -keyout " + out.key + " -out " +
               out.certificate + " -subj /CN=" + name +
               " -days 1 -addext subjectAltName=" + altNames);
}

}  // namespace testsupport
