#include "platform/printer/cupsservice.h"

#include <QFile>
#include <QStringDecoder>

#include <cups/cups.h>
#include <cups/ppd.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>

namespace pendrel {

namespace {

// CUPS takes a queue by its own name; "/instance" names only a set of
// saved options of it.
QByteArray queueName(const QString& queue)
{
    return queue.section(u'/', 0, 0).toUtf8();
}

// A driver's text for a slot: UTF-8 in current drivers, Latin-1 in old ones.
QString slotText(const char* text)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString decoded = utf8(QByteArrayView(text));
    return utf8.hasError() ? QString::fromLatin1(text) : decoded;
}

// The queue's own default of a job option, as its owner set it among the
// queue's options ("lpadmin -o InputSlot-default=Tray2"): the scheduler
// gives it to a job that names no value. Empty when it has none.
QByteArray queueDefaultOf(const QByteArray& queue, const char* option)
{
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(),
                     "/printers/%s", queue.constData());
    const QByteArray name = QByteArray(option) + "-default";
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                 name.constData());
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    QByteArray value;
    if (ipp_attribute_t* attribute = ippFindAttribute(response, name.constData(), IPP_TAG_ZERO)) {
        char text[1024];
        ippAttributeString(attribute, text, sizeof text);
        value = text;
    }
    ippDelete(response);
    return value;
}

// A job option as this user's jobs on the destination start with it: their
// own options (lpoptions) over the queue's defaults. Empty when neither
// names one.
QByteArray destinationOption(const QString& queue, const char* option)
{
    const QByteArray instance = queue.section(u'/', 1).toUtf8();
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queueName(queue).constData(),
                                         instance.isEmpty() ? nullptr : instance.constData());
    if (!dest)
        return {};
    const QByteArray value(cupsGetOption(option, dest->num_options, dest->options));
    cupsFreeDests(1, dest);
    return value;
}

class LibCupsService : public CupsService
{
public:
    QList<CupsInputSlot> inputSlots(const QString& queue) override
    {
        // The slots are read from the queue's driver description: its
        // InputSlot choices are the keywords its filters act on, while the
        // IPP names the destination API gives ("media-source") do not map
        // back to every driver's own. That part of libcups is marked old but
        // is the one that names them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        QList<CupsInputSlot> inputs;
        const char* fetched = cupsGetPPD2(CUPS_HTTP_DEFAULT, queueName(queue).constData());
        if (!fetched)
            return inputs;
        const QByteArray path(fetched);
        ppd_file_t* ppd = ppdOpenFile(path.constData());
        ::unlink(path.constData());
        if (!ppd)
            return inputs;
        if (ppd_option_t* option = ppdFindOption(ppd, "InputSlot")) {
            // A default the driver has no slot for is not one.
            auto slotOf = [&](const QByteArray& keyword, const char* otherwise) -> QByteArray {
                const ppd_choice_t* choice =
                    keyword.isEmpty() ? nullptr : ppdFindChoice(option, keyword.constData());
                return choice ? QByteArray(choice->choice) : QByteArray(otherwise);
            };
            const QByteArray queueSlot =
                slotOf(queueDefaultOf(queueName(queue), "InputSlot"), option->defchoice);
            const QByteArray userSlot =
                slotOf(destinationOption(queue, "InputSlot"), queueSlot.constData());
            for (int i = 0; i < option->num_choices; ++i) {
                const ppd_choice_t& choice = option->choices[i];
                CupsInputSlot slot;
                slot.keyword = QByteArray(choice.choice);
                slot.text = choice.text[0] ? slotText(choice.text) : QString::fromUtf8(slot.keyword);
                slot.queueDefault = slot.keyword == queueSlot;
                slot.preferred = slot.keyword == userSlot;
                inputs.append(slot);
            }
        }
        ppdClose(ppd);
        return inputs;
#pragma GCC diagnostic pop
    }

    bool submit(const QString& queue, const QString& title, const QList<CupsOption>& options,
                const QString& documentPath) override
    {
        QList<cups_option_t> list;
        list.reserve(options.size());
        for (const CupsOption& option : options)
            list.append(cups_option_t{const_cast<char*>(option.first.constData()),
                                      const_cast<char*>(option.second.constData())});
        const int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, queueName(queue).constData(),
                                       QFile::encodeName(documentPath).constData(),
                                       title.toUtf8().constData(), int(list.size()),
                                       list.isEmpty() ? nullptr : list.data());
        return job > 0;
    }
};

std::unique_ptr<CupsService>& installed()
{
    static std::unique_ptr<CupsService> service;
    return service;
}

// The letters of a keyword that tell it apart: "Large-Capacity",
// "large_capacity" and "LargeCapacity" are one slot.
QByteArray folded(const QByteArray& keyword)
{
    QByteArray letters;
    for (const char c : keyword)
        if (std::isalnum(static_cast<unsigned char>(c)))
            letters.append(char(std::tolower(static_cast<unsigned char>(c))));
    return letters;
}

// The slots the runtime's bins have a name for, by folded keyword.
int namedBin(const QByteArray& keyword)
{
    static const std::pair<const char*, int> names[] = {
        {"upper", 1},         {"top", 1},          {"onlyone", 1},
        {"lower", 2},         {"bottom", 2},       {"middle", 3},
        {"manual", 4},        {"manualfeed", 4},   {"bypasstray", 4},
        {"envelope", 5},      {"envelopefeed", 5}, {"envfeed", 5},
        {"envmanual", 6},     {"manualenvelope", 6}, {"envelopemanual", 6},
        {"manualenv", 6},     {"auto", 7},         {"autoselect", 7},
        {"default", 7},       {"tractor", 8},      {"smallformat", 9},
        {"largeformat", 10},  {"largecapacity", 11}, {"cassette", 14},
        {"formsource", 15},
    };
    const QByteArray key = folded(keyword);
    for (const auto& [name, bin] : names)
        if (key == name)
            return bin;
    return 0;
}

} // namespace

CupsService& cupsService()
{
    std::unique_ptr<CupsService>& service = installed();
    if (!service)
        service = std::make_unique<LibCupsService>();
    return *service;
}

std::unique_ptr<CupsService> installCupsService(std::unique_ptr<CupsService> service)
{
    std::unique_ptr<CupsService> previous = std::move(installed());
    installed() = std::move(service);
    return previous;
}

QList<SlotBin> binsOfSlots(const QList<CupsInputSlot>& inputs)
{
    QList<int> given(inputs.size(), 0);
    QList<int> taken;
    // Named slots first, so that a named one late in the list keeps its bin.
    for (qsizetype i = 0; i < inputs.size(); ++i) {
        const int bin = namedBin(inputs.at(i).keyword);
        if (bin != 0 && !taken.contains(bin)) {
            given[i] = bin;
            taken.append(bin);
        }
    }
    constexpr std::array plainTrays{1, 2, 3, 14, 15};
    auto next = plainTrays.begin();
    for (qsizetype i = 0; i < inputs.size(); ++i) {
        if (given.at(i) != 0)
            continue;
        next = std::find_if(next, plainTrays.end(), [&](int bin) { return !taken.contains(bin); });
        if (next == plainTrays.end())
            break;
        given[i] = *next;
        taken.append(*next);
    }
    QList<SlotBin> bins;
    for (qsizetype i = 0; i < inputs.size(); ++i)
        if (given.at(i) != 0)
            bins.append(SlotBin{PrinterBin{given.at(i), inputs.at(i).text}, inputs.at(i).keyword,
                                inputs.at(i).queueDefault, inputs.at(i).preferred});
    return bins;
}

} // namespace pendrel
