/*
 * Builds the RIS feed together with its stream and sorts the messages that reach it. Status and
 * settings requests are answered with a message, while an apply changes the feed and answers
 * nothing.
 */
#include "server/feeds/RISFeed.h"

#include "framework/kernel/Message.h"
#include "server/feeds/DatafeedModule.h"
#include "server/feeds/MLData.h"
#include "server/feeds/MLInformation.h"
#include "server/feeds/MLResultsRIS.h"
#include "server/feeds/OutputStreamRISFeed.h"

namespace ravelo {

std::unique_ptr<CDataFeed> CreateRISFeed(CDatafeedModule& module, CRMComm& comm)
{
    auto feed = std::make_unique<CRISFeed>(module, comm);
    feed->SetStream(std::make_unique<COutputStreamRISFeed>(module, "DataFeed", "RIS", 51000));
    return feed;
}

void CRISFeed::CreateWriters(COutputStreamMLFeed& stream)
{
    // All three writers share the one stream passed in and keep plain pointers to it.
    m_data = std::make_unique<CMLData>(&m_comm, &stream);
    m_information = std::make_unique<CMLInformation>(&m_comm, &stream);
    m_results = std::make_unique<CMLResultsRIS>(&m_comm, &stream);
}

std::unique_ptr<CMessage> CRISFeed::OnMessage(uint16_t type, CMessage& message)
{
    switch (type) {
    case CDatafeedModule::kRISStatus:
        return MakeStatusMessage(type);
    case CDatafeedModule::kRISSettings:
        return MakeSettingsMessage(type);
    case CDatafeedModule::kRISApply:
        // Stored only after ApplySettings accepted the block, so a refused one leaves the stored
        // settings as they were.
        if (ApplySettings(message))
            StoreSettings();
        return nullptr;
    default:
        return nullptr;
    }
}

}  // namespace ravelo
