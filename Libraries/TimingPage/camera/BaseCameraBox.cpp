/*
 * Reads and writes the two camera records with one routine each, where the read flag picks the
 * direction, so both directions share a single field order. That order is the format itself:
 * moving, adding or dropping a call shifts every later field in the buffer.
 */
#include "Libraries/TimingPage/camera/BaseCameraBox.h"

#include <bit>

#include "Libraries/TimingPage/camera/RecordFields.h"
#include "framework/kernel/Languages.h"
#include "framework/kernel/TTBuffer.h"

namespace ravelo {

using namespace camera_fields;

void CBaseCameraStatus::Serialize(CTTBuffer& buffer, bool read)
{
    Fields(buffer, read, m_values1);
    Fields(buffer, read, m_times);
    Fields(buffer, read, m_values2);
    Field(buffer, read, m_value30);
    Fields(buffer, read, m_values3);
    TextField(buffer, read, m_text);
    Field(buffer, read, m_value34);
    Field(buffer, read, m_value35);
    Field(buffer, read, m_value36);
}

// The name falls back to plain "Finish" while no language table exists. The scale starts as the
// bit pattern of 1.0, 0x3FF0000000000000, not as the integer 1.
CBaseCameraBox::CBaseCameraBox(int64_t id)
    : CTTObject("camera"),
      m_id(id),
      m_name(g_pLanguages != nullptr ? g_pLanguages->Translate("lgLabel_Finish") : std::string("Finish")),
      m_scaleBits(std::bit_cast<int64_t>(1.0))
{
}

void CBaseCameraBox::Serialize(CTTBuffer& buffer, bool read)
{
    // On reading, the buffer must already stand past the id; m_id keeps its constructed value.
    if (!read)
        buffer.Write(m_id);
    Field(buffer, read, m_cameraId);
    TextField(buffer, read, m_name);
    Field(buffer, read, m_byteA);
    Field(buffer, read, m_state);
    TextField(buffer, read, m_textA);
    TextField(buffer, read, m_textB);
    Field(buffer, read, m_boxFlags);
    Fields(buffer, read, m_sizes);
    Field(buffer, read, m_scaleBits);
    Field(buffer, read, m_lineRate);
    Field(buffer, read, m_valueL);
    Fields(buffer, read, m_values15);
    Fields(buffer, read, m_values21);
    Fields(buffer, read, m_values26);
    Field(buffer, read, m_imageOffset);
    Field(buffer, read, m_valueM);
    Fields(buffer, read, m_values36);
    Fields(buffer, read, m_values38);
    Field(buffer, read, m_valueN);
    TextField(buffer, read, m_textC);
    Field(buffer, read, m_valueO);
    Field(buffer, read, m_valueP);
    BlockField(buffer, read, m_data);
    Field(buffer, read, m_valueQ);
    Field(buffer, read, m_valueR);
    TextField(buffer, read, m_textD);
    // Goes out as zero; a value read here is dropped, but consuming it leaves the buffer at the
    // end of the box.
    uint32_t reserved = 0;
    Field(buffer, read, reserved);
}

}  // namespace ravelo
