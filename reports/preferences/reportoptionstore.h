#pragma once

#include <QString>

#include <cstdint>

namespace pendrel {

// The option store as the report preferences read and write it. The program
// uses the edition's store (GetNOption, GetSOption, SetNOption); tests put a
// recording one in its place to see which options a save writes, in order.
class ReportOptionStore
{
public:
    virtual ~ReportOptionStore() = default;

    virtual double GetNOption(int32_t number, int32_t fallback) = 0;
    virtual QString GetSOption(int32_t number) = 0;
    virtual void SetNOption(int32_t number, double value) = 0;
};

// The program's option store.
class ProgramOptionStore : public ReportOptionStore
{
public:
    double GetNOption(int32_t number, int32_t fallback) override;
    QString GetSOption(int32_t number) override;
    void SetNOption(int32_t number, double value) override;
};

} // namespace pendrel
