// Serialises the tests of one build that write error reports: the reports share
// the folder beside the program, and each test removes the reports it made.
#pragma once

class ReportFolderLock
{
  public:
    ReportFolderLock();
    ~ReportFolderLock();
    ReportFolderLock(const ReportFolderLock&) = delete;
    ReportFolderLock& operator=(const ReportFolderLock&) = delete;

  private:
    int fd_ = -1;
};
