#pragma once

// An option store for the report preference tests: options held in memory,
// every number write recorded in order.

#include "reports/preferences/reportoptionstore.h"

#include <QList>
#include <QMap>
#include <QString>

#include <utility>

namespace pendrel::test {

class RecordingOptionStore : public ReportOptionStore
{
public:
    double GetNOption(int32_t number, int32_t fallback) override
    {
        return numbers.contains(number) ? numbers.value(number) : fallback;
    }
    QString GetSOption(int32_t number) override { return texts.value(number); }
    void SetNOption(int32_t number, double value) override
    {
        numbers.insert(number, value);
        written.append({number, value});
    }

    // The numbers written, in order.
    QList<int> writtenNumbers() const
    {
        QList<int> result;
        for (const auto& [number, value] : written)
            result.append(number);
        return result;
    }

    QMap<int, double> numbers;
    QMap<int, QString> texts;
    QList<std::pair<int, double>> written;
};

} // namespace pendrel::test
