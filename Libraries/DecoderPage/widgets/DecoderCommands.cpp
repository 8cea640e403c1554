/*
 * Runs the device commands on the client, with a question before those that change or switch off a
 * device. RunDeviceCommand keeps the decoder's id and not the pointer over the question, then
 * looks it up again before it acts. Its result tells whether the command was one of these, not
 * whether anything was done.
 */
#include "Libraries/DecoderPage/widgets/DecoderCommands.h"

#include <optional>

#include "Libraries/DecoderPage/widgets/DecoderRules.h"
#include "framework/views/DMComm.h"
#include "platform/MessageBox.h"

namespace ravelo {

bool ConfirmDecoderCommand(const std::string& text, const std::string& caption, uint32_t type)
{
    return platform::ShowMessageBox(nullptr, text, caption, type) == IDYES;
}

bool RunDeviceCommand(CDMComm& comm, unsigned command, const CDMDecoder* d, const std::vector<uint32_t>& all)
{
    const std::string name = d != nullptr ? d->m_name : std::string();
    // Ids across the questions: they let the link go meanwhile, and the decoders with it.
    const std::optional<uint32_t> id = d != nullptr ? std::optional<uint32_t>(d->m_id) : std::nullopt;
    // False for an empty id too, so the cases below read *id only after this test has passed.
    const auto stillThere = [&comm](std::optional<uint32_t> decoder) {
        return decoder && comm.GetDecoder(*decoder) != nullptr;
    };
    switch (command) {
    case 31001: {
        // Runs without a question. It acts only on a decoder that is not connected and whose port
        // the client knows as inactive (m_active 0); in other cases the command still counts as
        // handled.
        CDMPort* port = d != nullptr && !IsConnected(*d) ? comm.GetPort(d->m_portId) : nullptr;
        if (port != nullptr && port->m_active == 0) {
            comm.ModifyPort(port->m_id)->m_active = 1;
            comm.Commit();
        }
        return true;
    }
    case 32005:
        // The question comes first; without a selection nothing follows a Yes.
        if (ConfirmDecoderCommand(DecoderWidgetText("lgLabel_Switch_Decoder_Firmware"),
                                  DecoderWidgetText("lgHeader_Switch_Firmware"), kDecoderWarningBox) &&
            stillThere(id))
            comm.SwitchDecoderFirmware(*id, 1);
        return true;
    case 32008:
        // The id is tested first, so no question appears without a selection.
        if (id &&
            ConfirmDecoderCommand(DecoderWidgetText("lgLabel_Clear_Decoder_Memory"),
                                  DecoderWidgetText("lgHeader_Clear_Decoder_Memory"), kDecoderWarningBox) &&
            stillThere(id))
            comm.ClearDecoderMemory(*id);
        return true;
    case 32009:
        if (id &&
            ConfirmDecoderCommand(DecoderWidgetText("lgLabel_Reset_Decoder", name),
                                  DecoderWidgetText("lgHeader_Reset_Decoder", name), kDecoderWarningBox) &&
            stillThere(id))
            comm.ResetDecoder(*id);
        return true;
    case 32010:
        if (id &&
            ConfirmDecoderCommand(DecoderWidgetText("lgLabel_Power_Off_Decoder", name),
                                  DecoderWidgetText("lgHeader_Power_Off_Decoder"), kDecoderWarningBox) &&
            stillThere(id))
            comm.PowerOffDecoder(*id);
        return true;
    case 32011:
        // The question asks to power off all devices: every decoder goes off, not the selected one.
        if (ConfirmDecoderCommand(DecoderWidgetText("lgLabel_Power_Off_All_Decoders"),
                                  DecoderWidgetText("lgHeader_Power_Off_Decoders"), kDecoderWarningBox))
            for (uint32_t each : all)
                if (stillThere(each))
                    comm.PowerOffDecoder(each);
        return true;
    default:
        // Lets the caller go on with commands of its own.
        return false;
    }
}

}  // namespace ravelo
