/*
 * Supplies the section owner that keys section records; construction and all other behaviour come
 * from CMLResults.
 */
#include "server/feeds/MLResultsRIS.h"

namespace ravelo {

CMLResultsRIS::CMLResultsRIS(CRMComm* client, COutputStreamMLFeed* stream) : CMLResults(client, stream) {}

CMLResultsRIS::~CMLResultsRIS() = default;

uint32_t CMLResultsRIS::GetSectionOwner(const CRMSectionResult& result) const { return result.m_ids[1]; }

}  // namespace ravelo
