import { appService } from '@/entities/app';
import { installFakeHost } from '../../tests/unit/fake-host';
import { wireCore } from './wiring';

describe('the device name', () => {
  it("inside the host is the computer's name from the host", async () => {
    wireCore();
    const fake = installFakeHost();
    await expect(appService.getDeviceName()).resolves.toBe('test-box');
    expect(fake.sent.map((m) => m.cmd)).toEqual(['get_device_name']);
    fake.uninstall();
  });
});
