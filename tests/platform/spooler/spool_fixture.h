/*
 * Builds a fresh spooler in SetUp and registers the sample driver first, then a printer whose
 * driverName is that driver's name. SetUp uses ASSERT, so a failed step ends setup before the test
 * body runs. The open and add_job helpers use EXPECT instead, so a failed call is reported and the
 * helper still returns: a default handle, or a job id of 0.
 */
#pragma once
// A fresh spooler in the test's own root with one driver and one local printer.
#include <gtest/gtest.h>

#include <memory>

#include "platform/spooler/spooler.h"

namespace vqr::platform::spool::test {

inline constexpr const char* kDriver = "Vequor Ink Driver";
inline constexpr const char* kPrinter = "Office Ink";

// Fills every DriverInfo field with fixed sample values; only the name can be changed, and it
// defaults to kDriver.
inline DriverInfo sample_driver(const char* name = kDriver) {
    DriverInfo d;
    d.name = name;
    d.driverPath = "C:\\Drivers\\VQUI.DLL";
    d.dataFile = "VQDATA.INI";
    d.configFile = "C:\\Drivers\\VQCFG.DLL";
    d.helpFile = "C:\\Drivers\\VQ.HLP";
    d.dependentFiles = {"VQRMON.DLL", "VQRTASK.EXE"};
    d.monitorName = "VQ Language Monitor";
    d.defaultDataType = "NT EMF 1.008";
    return d;
}

// The defaults pair kPrinter with kDriver, which is the driver SetUp registers.
inline PrinterInfo sample_printer(const char* name = kPrinter, const char* driver = kDriver) {
    PrinterInfo p;
    p.printerName = name;
    p.driverName = driver;
    p.portName = "USB001";
    return p;
}

class SpoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        spooler_ = spooler();
        ASSERT_NE(spooler_, nullptr);
        ASSERT_EQ(spooler_->add_printer_driver(sample_driver()), ERROR_SUCCESS);
        ASSERT_EQ(spooler_->add_printer(sample_printer()), ERROR_SUCCESS);
    }

    PrinterHandle open(const char* name = kPrinter) {
        PrinterHandle h;
        EXPECT_EQ(spooler_->open_printer(name, h), ERROR_SUCCESS) << name;
        return h;
    }

    std::uint32_t add_job(const char* document, std::uint32_t status = 0, const char* dataType = "",
                          const char* printer = kPrinter) {
        JobInfo job;
        job.document = document;
        job.status = status;
        job.dataType = dataType;
        // Starts at 0, so the helper returns 0 if add_job never writes the id.
        std::uint32_t id = 0;
        EXPECT_EQ(spooler_->add_job(printer, job, &id), ERROR_SUCCESS) << document;
        return id;
    }

    std::shared_ptr<Spooler> spooler_;
};

}  // namespace vqr::platform::spool::test
